/*
 * Turns STEP values into file text. WriteValue picks the form by kind and recurses through
 * WriteList and WriteTyped for nested values; each token goes through Emit, which breaks lines by
 * m_column, and Put sends the bytes to the file or, without one, to the string.
 */
#include "Lumo_Interface/step/CP21Writer.h"

#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/P21Text.h"

#include <algorithm>
#include <charconv>

CP21Writer::CP21Writer(std::FILE* file) : m_file(file) {}

CP21Writer::CP21Writer(std::string& text) : m_text(&text) {}

void CP21Writer::Put(std::string_view text)
{
    if (m_file)
        std::fwrite(text.data(), 1, text.size(), m_file);
    else
        m_text->append(text);
}

void CP21Writer::Emit(std::string_view text)
{
    // At column 78 the piece "#12" would reach 81, so the break comes first; "#1" ends at 80 and
    // stays.
    if (m_column + static_cast<long long>(text.size()) > LineWidth) {
        Put("\r\n");
        m_column = 0;
    }
    Put(text);
    // Counting at most 81 is enough to force a break before the next piece, and keeps the int from
    // overflowing on a huge one.
    if (!text.empty() && text.back() == '\n')
        m_column = 0;
    else
        m_column += static_cast<int>(std::min<std::size_t>(text.size(), LineWidth + 1));
}

void CP21Writer::WriteInstanceName(std::uint64_t number)
{
    // Room for '#' and the 20 digits of the largest 64-bit number.
    char buf[32];
    buf[0] = '#';
    const auto res = std::to_chars(buf + 1, buf + sizeof buf, number);
    Emit(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void CP21Writer::WriteValue(const SP21Value& value)
{
    switch (value.kind) {
    case P21ValueKind::Unset:
        Emit("$");
        break;
    case P21ValueKind::Derived:
        Emit("*");
        break;
    case P21ValueKind::Reference:
        WriteInstanceName(value.Reference());
        break;
    case P21ValueKind::String:
        Emit(EncodeP21String(value.Text()));
        break;
    case P21ValueKind::Real:
        // A throw here emits nothing of this value, but earlier pieces of an enclosing list are
        // already written.
        if (!FormatP21Real(value.Real(), m_piece))
            throw CSTEPException(__LINE__, CSTEPException::SourceP21, {}, CSTEPException::NoPosition,
                                 CSTEPException::NoPosition, "Invalid double sequence.");
        Emit(m_piece);
        break;
    case P21ValueKind::Integer: {
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, value.Integer());
        Emit(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
        break;
    }
    case P21ValueKind::Enumeration:
        // Built as one piece so that no line break can fall between the dots and the name.
        m_piece.assign(1, '.');
        m_piece += value.Text();
        m_piece += '.';
        Emit(m_piece);
        break;
    case P21ValueKind::List:
        WriteList(value.Elements(), true);
        break;
    case P21ValueKind::Complex:
        // Parts stand side by side without commas, as in (A(1)B(2)).
        WriteList(value.Elements(), false);
        break;
    case P21ValueKind::Typed:
        WriteTyped(value.Typed().name, value.Typed().parameters);
        break;
    }
}

void CP21Writer::WriteList(std::span<const SP21Value> values, bool commas)
{
    Emit("(");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (commas && i > 0)
            Emit(",");
        WriteValue(values[i]);
    }
    Emit(")");
}

void CP21Writer::WriteTyped(std::string_view name, std::span<const SP21Value> parameters)
{
    Emit(name);
    WriteList(parameters, true);
}
