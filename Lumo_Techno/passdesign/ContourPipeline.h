#pragma once
// Steps of the contour pipeline that several builders of a section share.

class CComposite;
class CQuerschnitt;

class CContourPipeline {
public:
    // Ends the quarter contour on the X axis: snaps, extends or trims its end.
    static void CloseAtPartingLine(CComposite& c);
    // Cuts the contour where it crosses the X axis.
    static void TrimAtPartingLine(CComposite& c);
    // The product's or the groove side's draft angle; false when it finds no place.
    static bool ApplyDraftAngle(CQuerschnitt& q, CComposite& c, int flags);
    // Rounds an end that meets the X axis obliquely, through its mirror image.
    static void FilletObliqueEnd(const CQuerschnitt& q, CComposite& c);
};
