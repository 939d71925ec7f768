/*
 * Describes one kind of document by its extension, filter name, title stem and factory.
 * CDocManagerCore picks a template by MatchesExtension, lets CreateDocument build the document and
 * numbers untitled ones through NextUntitledTitle.
 */
#include "app/document/CDocTemplate.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "app/document/CDocumentBase.h"

CDocTemplate::CDocTemplate(std::string extension, std::string filterName, std::string docName, Factory factory)
    : m_extension(std::move(extension)),
      m_filterName(std::move(filterName)),
      m_docName(std::move(docName)),
      m_factory(std::move(factory))
{
}

std::string CDocTemplate::GetFilterText() const
{
    // A name ending in '|' would leave an empty entry in the prompt's filter.
    std::string name = m_filterName;
    while (!name.empty() && name.back() == '|')
        name.pop_back();
    // The extension brings its own dot: ".kpf" gives "|*.kpf".
    return name + "|*" + m_extension;
}

bool CDocTemplate::MatchesExtension(const std::string& path) const
{
    if (m_extension.empty() || path.size() < m_extension.size())
        return false;
    return std::equal(m_extension.begin(), m_extension.end(), path.end() - m_extension.size(),
                      [](char a, char b) {
                          // The casts matter because tolower is undefined for negative char
                          // values, such as umlauts where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::unique_ptr<CDocumentBase> CDocTemplate::CreateDocument()
{
    std::unique_ptr<CDocumentBase> doc = m_factory ? m_factory() : nullptr;
    if (doc)
        doc->SetDocTemplate(this);
    return doc;
}

std::string CDocTemplate::NextUntitledTitle()
{
    // Counted up before use, so the first title ends in 1.
    return fmt::format("{}{}", m_docName, ++m_untitledCount);
}
