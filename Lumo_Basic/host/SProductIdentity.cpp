/*
 * Holds the process-wide identity record, built on first use, and converts calendar dates: 2024, 4
 * gives tm_year 124, tm_mon 3.
 */
#include "Lumo_Basic/host/SProductIdentity.h"

std::tm SProductIdentity::MakeReleaseDate(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;
    return t;
}

SProductIdentity& GetProductIdentity()
{
    static SProductIdentity identity;
    return identity;
}
