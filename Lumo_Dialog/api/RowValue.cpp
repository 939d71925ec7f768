#include "Lumo_Dialog/api/RowValue.h"

#include "Lumo_Dialog/api/NumberRowRules.h"

#include <cmath>
#include <limits>

double RowValueAsDouble(const RowValue& value)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    if (const int32_t* i = std::get_if<int32_t>(&value))
        return *i;
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const std::string* s = std::get_if<std::string>(&value))
        return ReadNumberText(*s).value_or(0.0);
    return 0.0;
}

int32_t RowValueAsInt(const RowValue& value)
{
    const double d = RowValueAsDouble(value);
    if (!std::isfinite(d))
        return 0;
    if (d >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (d <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

std::string RowValueAsText(const RowValue& value)
{
    if (const std::string* s = std::get_if<std::string>(&value))
        return *s;
    return {};
}
