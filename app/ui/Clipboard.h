#pragma once
// The program's clipboard services: the ids of copied geometry in the
// private format "talmo_geometry_private", and images (as the toolkit's
// bitmap data, which other programs read as a picture).

#include "Lumo_Basic/exception/CExceptionBase.h"

#include <wx/image.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace lumo {

// A failed image copy: 1 the clipboard could not be opened, 2 it could not
// be emptied, 3 the data could not be handed over.
class CClipboardException : public CExceptionBase {
public:
    CClipboardException(int code, int line) : CExceptionBase(std::string(), line, "clipboard"), m_code(code) {}
    int GetCode() const { return m_code; }

private:
    int m_code;
};

// Throws CClipboardException on failure; the clipboard is closed again in
// every case.
void ImageToClipboard(const wxImage& image);

} // namespace lumo

// False for an empty list or when the clipboard is not available.
bool CopyGeoIdsToClipboard(const std::vector<std::uint64_t>& uids, std::uint8_t flag);
// The ids on the clipboard in the private format; none when it holds none,
// or a block of another program or a cut one.
std::optional<std::vector<std::uint64_t>> PasteGeoIdsFromClipboard(std::uint8_t* flag = nullptr);
// The image on the clipboard; an invalid image when there is none.
wxImage ImageFromClipboard();
