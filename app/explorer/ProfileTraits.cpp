#include "app/explorer/ProfileTraits.h"

#include "app/explorer/ExplorerIdent.h"

std::vector<std::int32_t> SColorSetupTraits::StateImages(const Record& setup)
{
    std::vector<std::int32_t> pictures;
    if (setup.IsUsedFor(OUTPUT_SCREEN))
        pictures.push_back(651);
    if (setup.IsUsedFor(OUTPUT_PRINTER))
        pictures.push_back(652);
    return pictures;
}

bool SColorSetupTraits::MakeCurrent(int index)
{
    return List()[static_cast<size_t>(index)].SetUsedFor(OUTPUT_SCREEN);
}

bool SColorSetupTraits::IsUsedFor(const Record& setup, bool screen)
{
    return setup.IsUsedFor(screen ? OUTPUT_SCREEN : OUTPUT_PRINTER);
}

bool SColorSetupTraits::UseFor(std::int32_t id, bool screen)
{
    Record* setup = List().GetById(id);
    if (!setup || IsUsedFor(*setup, screen))
        return false;
    return setup->SetUsedFor(screen ? OUTPUT_SCREEN : OUTPUT_PRINTER);
}

std::vector<std::int32_t> SMassDisProfileTraits::StateImages(const Record& profile)
{
    std::vector<std::int32_t> pictures;
    if (profile.current)
        pictures.push_back(PIC_CURRENT_PROFILE);
    if (profile.scheme >= 1 && profile.scheme <= 4)
        pictures.push_back(1021 + profile.scheme);
    if (const std::int32_t quadrant = QuadrantMaskToIconId(profile.symmetry); quadrant >= 0)
        pictures.push_back(quadrant);
    return pictures;
}

std::vector<std::int32_t> S2DExportProfileTraits::StateImages(const Record& profile)
{
    auto& list = List();
    // Asking for the current index makes a default profile current when none is.
    const int current = list.GetCurrentIndex();
    if (profile.id != 0 && list[static_cast<size_t>(current)].id == profile.id)
        return {PIC_CURRENT_PROFILE};
    return {};
}

std::vector<std::int32_t> S3DExportProfileTraits::StateImages(const Record& profile)
{
    std::vector<std::int32_t> pictures;
    if (profile.current)
        pictures.push_back(PIC_CURRENT_PROFILE);
    // The profile exports products or the finished part (a value its page
    // does not offer reads as the page's first choice, the products): the
    // picture shows the part of their section written.
    if (const std::int32_t id = QuadrantMaskToIconId(profile.symmetry); id >= 0)
        pictures.push_back(id);
    return pictures;
}
