#pragma once
// The sizes of a pass's roll segment that its front view and the view's
// dimensions are drawn with: from the plan's tool dimensions (the built-in
// ones without a plan), the product's pass and the layout.

class CWalzprodukt;
struct TemplateLayout;

struct SFrontViewSizes {
    double h = 0.0;   // half the segment width
    double ri = 0.0;  // bore radius
    double ro = 0.0;  // outer radius
    double fl = 0.0;  // flash relief
    double Rc = 0.0;  // corner radius of the impression
    double rgi = 0.0; // inner and outer radius of the side groove
    double rgo = 0.0;
    double t = 0.0;   // depth of the side groove
    double c = 0.0;   // chamfer of the side groove and tongue
    double k = 0.0;   // their corner radius
    double rfi = 0.0; // inner radius of the tongue
    double f = 0.0;   // tongue height
    double tA = 0.0;  // the pass's tool angle
    double A = 0.0;   // segment angle: the tool angle unless the positions need more
    double cA = 0.0;
    double hd = 0.0;  // h / 10
    double Ht = 0.0;  // dimension text height

    bool HasGroove() const { return t > 0.0; }
    bool HasTongue() const { return f > 0.0; }
};

SFrontViewSizes GetFrontViewSizes(const CWalzprodukt& product, const TemplateLayout& layout);
