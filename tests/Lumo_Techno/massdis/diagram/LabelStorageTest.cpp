/*
 * Checks how a curve reads its labels from a flat array of doubles, five to a record: the kind,
 * then x and y of A and of B. A bad record is dropped alone, so a good one behind it still
 * arrives.
 */
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/serialize/CArchiveValue.h"
#include "Lumo_Techno/massdis/CMasListItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(LabelStorage, OnlyWholeRecordsOfKnownKindsAndFiniteValuesAreRead)
{
    const double inf = std::numeric_limits<double>::infinity();
    CArchiveValueArray values;
    for (double v : {1.0, 5.0, 110.0, 12.0, 140.0, // good circle label
                     7.0, 1.0, 2.0, 3.0, 4.0,     // unknown kind
                     2.5, 1.0, 1.0, 1.0, 1.0,     // kind not whole
                     4.0, inf, 0.0, 0.0, 0.0,     // not finite
                     3.0, 0.0, 100.0, 30.0, 100.0, // good length label
                     2.0, 1.0})                   // cut short
        values.push_back(CArchiveValue::Double(v));
    CArchiveNode node;
    node.SetValue("labels", CArchiveValue::Array(std::move(values)));
    node.SetValue("curvepoints", CArchiveValue::Array({CArchiveValue::Double(0), CArchiveValue::Double(1),
                                                       CArchiveValue::Double(1), CArchiveValue::Double(1)}));
    CMasListItem curve;
    curve.ReadText(node);
    // Five whole records and a rest of two values go in; the first and the fifth come out, in
    // their order.
    ASSERT_EQ(curve.GetLabels().size(), 2u);
    EXPECT_EQ(curve.GetLabels()[0].kind, 1);
    EXPECT_EQ(curve.GetLabels()[0].pointB.y, 140.0);
    // The array holds no text, so this one comes from the points: 30 - 0 along x.
    EXPECT_EQ(curve.GetLabels()[1].text, "30.0 mm") << "texts are formed anew";

    CArchiveNode parent;
    CMasListItem plain;
    plain.WriteText(parent);
    EXPECT_EQ(parent.GetChild(plain.GetName())->GetValue("labels"), nullptr) << "no key without labels";
}
