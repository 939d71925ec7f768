# Run by kestrova_embed_resources: writes OUT, a C++ source defining FUNCTION
# over the files of FILES (separated by '|').
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(rows "")
set(i 0)
foreach(f ${files})
  file(READ ${f} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  get_filename_component(name ${f} NAME)
  string(APPEND arrays "const unsigned char kData${i}[] = {\n    ${bytes}0x00};\n")
  string(APPEND rows "    {\"${name}\", kData${i}, sizeof(kData${i}) - 1},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from the files it embeds; do not edit.
#include <cstddef>
#include <string_view>

namespace {
${arrays}
struct Entry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
const Entry kEntries[] = {
${rows}};
} // namespace

std::string_view ${FUNCTION}(std::string_view fileName)
{
    for (const Entry& e : kEntries)
        if (fileName == e.name)
            return {reinterpret_cast<const char*>(e.data), e.size};
    return {};
}
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
