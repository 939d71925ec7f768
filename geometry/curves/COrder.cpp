/*
 * Adds up the segment degrees, giving 0 for an empty list.
 */
#include "geometry/curves/COrder.h"

int COrder::SumOfOrders() const
{
    int sum = 0;
    for (std::uint8_t o : orders)
        sum += o;
    return sum;
}
