/*
 * Flattens shader text by replacing include lines with registered texts, and maps compiler
 * messages back to the source lines. Expand walks a source line by line and calls itself for an
 * include, appending to one output string and one origin list shared by all levels.
 * AnnotateShaderLog later uses that list to turn a flat line number into a source name and line.
 * Include texts have to be registered before a source that names them is expanded.
 */
#include "render/CShaderPreprocessor.h"

#include "render/CGLException.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr const char* kBlanks = " \t\r\n";

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::string>& Registry()
{
    static std::map<std::string, std::string> registry;
    return registry;
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool FindInclude(const std::string& name, std::string& text)
{
    // The text is copied out under the lock, so Expand can recurse without holding the mutex, and
    // another thread may replace the entry meanwhile.
    std::lock_guard lock(RegistryLock());
    auto it = Registry().find(name);
    if (it == Registry().end())
        return false;
    text = it->second;
    return true;
}

void Expand(const std::string& source, const std::string& sourceName, int depth, std::string& out,
            std::vector<SShaderLineOrigin>& origins)
{
    // The outermost source has depth 0, so 32 nested levels pass and the next one throws; a text
    // that includes itself ends here.
    if (depth > kMaxIncludeDepth)
        throw CGLException("Includes nested too deeply (a cycle?) in " + sourceName + ".");
    // The name must follow the # directly. Other directives, such as #version, match too but fall
    // through and are copied like plain lines.
    static const std::regex directive("#([a-zA-Z]+)(.*)", std::regex::ECMAScript);
    std::istringstream in(source);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        std::smatch m;
        if (std::regex_match(line, m, directive)) {
            std::string name = m[1].str();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (name == "include") {
                const std::string argument = Trim(m[2].str());
                // The quote must be the last character, so a comment after the name makes the
                // directive invalid.
                if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"')
                    throw CGLException("Invalid #include directive, expected string parameter.");
                std::string text;
                if (!FindInclude(argument.substr(1, argument.size() - 2), text))
                    throw CGLException("Could not find include: " + argument);
                Expand(text, argument.substr(1, argument.size() - 2), depth + 1, out, origins);
                // Each line feed in the output needs one origin entry. An include of three lines
                // adds four: its own three and this empty one, which points at the #include line.
                out += '\n';
                origins.push_back({sourceName, lineNumber});
                continue;
            }
        }
        out += line;
        out += '\n';
        origins.push_back({sourceName, lineNumber});
    }
}

} // namespace

void RegisterShaderInclude(const std::string& name, std::string text)
{
    std::lock_guard lock(RegistryLock());
    Registry()[name] = std::move(text);
}

std::string PreprocessShaderSource(const std::string& source)
{
    std::vector<SShaderLineOrigin> origins;
    return PreprocessShaderSource(source, "shader", origins);
}

std::string PreprocessShaderSource(const std::string& source, const std::string& sourceName,
                                   std::vector<SShaderLineOrigin>& origins)
{
    std::string out;
    origins.clear();
    Expand(source, sourceName, 0, out, origins);
    return out;
}

std::string AnnotateShaderLog(const std::string& log, const std::vector<SShaderLineOrigin>& origins)
{
    // Mesa writes "0:12(5): error: ...", other drivers "ERROR: 0:12: ...".
    static const std::regex place("(^|[^0-9])[0-9]+:([0-9]+)[(:]");
    std::istringstream in(log);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, place)) {
            int flatLine = 0;
            const std::string digits = m[2].str();
            // A number too large for int leaves flatLine at 0, and the range check then passes the
            // line on without a prefix.
            std::from_chars(digits.data(), digits.data() + digits.size(), flatLine);
            if (flatLine >= 1 && flatLine <= static_cast<int>(origins.size())) {
                // Line numbers in the log start at 1: "0:12(5)" gives 12 and reads origins[11].
                const SShaderLineOrigin& o = origins[flatLine - 1];
                out += o.source + ":" + std::to_string(o.line) + ": ";
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}
