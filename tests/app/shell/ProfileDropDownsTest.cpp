/*
 * Checks that choosing from a profile drop-down changes the current profile, and posts an event,
 * only when the index is valid and differs from the current one. The mass-distribution list is
 * shared, so the fixture fills it when needed and restores the former choice. Events wait in a
 * queue, so the tests dispatch before they look at posted.
 */
#include "app/shell/ProfileDropDowns.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

#include <gtest/gtest.h>

namespace {

// The mass-distribution list with its presets, restored afterwards.
class ProfileDropDownsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test switches from the current profile to another one and so needs at least two.
        if (GetMassDisProfiles().GetCount() < 2)
            InitDefaultMassDisProfiles(GetMassDisProfiles());
        m_savedCurrent = GetMassDisProfiles().GetCurrentIndex();
        // Older change events are delivered now, while no handler is there to record them.
        CEventManager::GetInstance().DispatchPendingEvents();
        m_events = CEventManager::GetInstance().AddScopedHandler<CMassDisProfileChangedEvent>(
            [this](CMassDisProfileChangedEvent* e) { posted.push_back(e->m_profileId); });
    }
    void TearDown() override
    {
        CEventManager::GetInstance().DispatchPendingEvents();
        // The handler writes into this fixture, so it is removed before the fixture goes, and
        // before the former choice is restored, which is no part of the test.
        m_events.Reset();
        GetMassDisProfiles().SetCurrent(m_savedCurrent);
    }

    std::vector<int> posted;

private:
    int m_savedCurrent = 0;
    SEventRegistration m_events;
};

TEST_F(ProfileDropDownsTest, OnlyARealChangeOfTheCurrentProfileIsAnnounced)
{
    const auto content = GetDropDownContent(dropdown::kMassDisProfiles);
    ASSERT_TRUE(content);
    ASSERT_GE(content->names.size(), 2u);
    const int current = content->current;
    // The index wraps round: with three names and current 2, other is 0. With two names or more it
    // never equals current.
    const int other = (current + 1) % static_cast<int>(content->names.size());
    const int past = static_cast<int>(content->names.size());

    EXPECT_FALSE(ApplyProfileChoice(dropdown::kMassDisProfiles, current)) << "the current one";
    EXPECT_FALSE(ApplyProfileChoice(dropdown::kMassDisProfiles, past)) << "past the end";
    EXPECT_FALSE(ApplyProfileChoice(dropdown::kMassDisProfiles, -1));
    EXPECT_FALSE(ApplyProfileChoice(12345, 0)) << "not a profile drop-down";
    // Without this dispatch posted would be empty even if a refused choice had queued an event.
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_TRUE(posted.empty());

    EXPECT_TRUE(ApplyProfileChoice(dropdown::kMassDisProfiles, other));
    CEventManager::GetInstance().DispatchPendingEvents();
    // The event carries the profile's id, not its index in the list.
    EXPECT_EQ(posted, std::vector<int>{GetMassDisProfiles()[static_cast<size_t>(other)].id});
    EXPECT_EQ(GetDropDownContent(dropdown::kMassDisProfiles)->current, other);
    EXPECT_FALSE(GetDropDownContent(12345));
}

} // namespace
