/*
 * Routes profile reads and writes to the installed store, or to a map in memory when there is
 * none. Integers travel as decimal text through the same string calls, so a store only has to
 * handle strings.
 */
#include "Lumo_Basic/host/AppProfile.h"

#include <charconv>
#include <map>
#include <utility>

namespace {

class CMemoryProfile : public IAppProfile {
public:
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) override
    {
        auto it = m_values.find({section, key});
        return it == m_values.end() ? def : it->second;
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override
    {
        m_values[{section, key}] = value;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};

// Keeps its values while another store is installed; nothing is copied between the two on a
// switch.
CMemoryProfile g_memory;
IAppProfile* g_profile = nullptr;

IAppProfile& Profile()
{
    return g_profile ? *g_profile : g_memory;
}

} // namespace

void SetAppProfile(IAppProfile* profile)
{
    g_profile = profile;
}

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def)
{
    return Profile().GetString(section, key, def);
}

void WriteProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    Profile().WriteString(section, key, value);
}

int GetProfileInt(const std::string& section, const std::string& key, int def)
{
    const std::string text = Profile().GetString(section, key, std::string());
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "12" gives 12, while "12mm" stops before
    // the end and answers def, as do empty and out-of-range texts.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : def;
}

void WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    Profile().WriteString(section, key, std::to_string(value));
}
