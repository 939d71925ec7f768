#pragma once
// Per-segment order list of a Bezier segment chain: one byte per segment,
// the polynomial degree of that segment (1 straight, 3 cubic).

#include "platform/RuntimeClass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class COrder : public CObject {
public:
    std::vector<std::uint8_t> orders;

    COrder() = default;
    COrder(std::size_t count, std::uint8_t fill) : orders(count, fill) {}
    COrder(const COrder&) = default;
    COrder& operator=(const COrder&) = default;
    ~COrder() override = default;

    std::size_t GetSize() const { return orders.size(); }
    std::uint8_t& operator[](std::size_t i) { return orders[i]; }
    std::uint8_t operator[](std::size_t i) const { return orders[i]; }

    // Sum of all orders: the point count of the chain minus 1.
    int SumOfOrders() const;

    friend bool operator==(const COrder& a, const COrder& b) { return a.orders == b.orders; }
};
