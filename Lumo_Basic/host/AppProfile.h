#pragma once
// The application's profile: small values that outlive a session, by
// section and key (the last folder and file type of a dialog, say).
//
// The application installs its store at start-up; without one (tests,
// tools) values live in memory for the process. UI thread only.

#include <string>

class IAppProfile {
public:
    virtual ~IAppProfile() = default;
    virtual std::string GetString(const std::string& section, const std::string& key, const std::string& def) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
};

// Installs the store (not owned); null restores the in-memory one.
void SetAppProfile(IAppProfile* profile);

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def = {});
void WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
// A value that is missing or no number answers the default.
int GetProfileInt(const std::string& section, const std::string& key, int def);
void WriteProfileInt(const std::string& section, const std::string& key, int value);
