// The faces of a STEP file are bounded and trimmed in parallel: on one
// thread and on several the read gives the same geometry byte for byte,
// its entities in the same order with the same names, and the same log.
#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/CGeo.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

class CLogText : public CLogSink {
public:
    CLogText() { RegisterLogSink(LOG_DEBUG, this); }
    ~CLogText() override { RemoveLogSink(this); }
    void Write(int level, const std::string& text) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_text += std::to_string(level) + " " + text + "\n";
    }
    std::string Text()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }

private:
    std::mutex m_lock;
    std::string m_text;
};

struct SRead {
    std::vector<std::uint8_t> archive; // the whole tree as stored
    std::string entities;              // per entity: UID after the root's, name
    std::string log;
};

SRead ReadOn(const std::string& file, int threads)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    SRead read;
    CLogText log;
    CGeo* raw = nullptr;
    CSTEPFile(std::string(KESTROVA_TESTDATA) + "/step/" + file).Read(&raw);
    const std::unique_ptr<CGeo> root(raw);
    omp_set_num_threads(before);
    read.log = log.Text();
    if (!root)
        return read;
    CObjectArchive archive;
    root->Serialize(archive);
    read.archive = archive.GetBuffer();
    const UID base = root->GetUID();
    root->FindIf([&](const CGeo* g) {
        read.entities += std::to_string(g->GetUID() - base) + " " + g->GetName() + "\n";
        return false;
    });
    return read;
}

} // namespace

TEST(STEPParallelImport, SameResultOnOneAndSeveralThreads)
{
    // 29 faces of planes, cylinders and cones, holes among them.
    const SRead one = ReadOn("trj2_io1-ct-203.stp", 1);
    const SRead several = ReadOn("trj2_io1-ct-203.stp", 4);
    ASSERT_FALSE(one.archive.empty());
    EXPECT_EQ(one.entities.size() > 0, true);
    EXPECT_TRUE(one.archive == several.archive);
    EXPECT_EQ(one.entities, several.entities);
    EXPECT_EQ(one.log, several.log);
}
