/*
 * Checks the log that collects the message codes of a CAD import: which codes are fatal, how an
 * entry becomes a text, and which log a thread writes to. CurrentCADFileMessages() leads to the
 * log of the innermost CScopedCADFileMessages on the calling thread and, without one, to the
 * shared GetCADFileMessages(). That log outlives a test, so the last test clears it before and
 * after use.
 */
#include "Lumo_Interface/front/CADFileMessages.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CADFileMessages, FatalCodesAreThoseThatDiscardAnImport)
{
    for (int code = 0; code <= 27; ++code) {
        const bool fatal = (code >= 1 && code <= 10) || code == 14 || code == 19 || code == 25;
        EXPECT_EQ(CADFileMessages::IsFatalCode(code), fatal) << code;
    }
    CADFileMessages log;
    log.Add("a.igs", CADMsg_IgesGlobalSection, 3);
    log.Add("a.igs", CADMsg_NoSurface);
    // Neither code so far is fatal, hence -1; the Aborted entry added next is the third, so its
    // zero-based index is 2.
    EXPECT_EQ(log.FirstFatalIndex(), -1);
    log.Add("a.igs", CADMsg_Aborted);
    EXPECT_EQ(log.FirstFatalIndex(), 2);
    EXPECT_TRUE(log.Contains(CADMsg_NoSurface));
    log.Clear();
    EXPECT_TRUE(log.Empty());
}

TEST(CADFileMessages, TextsNameTheFileWithoutFolderAndTheLineFromOne)
{
    struct Case { int code; int line; const char* text; };
    const Case cases[] = {
        {2, -1, "Cannot open File: part.stp"},
        {5, -1, "File part.stp, CAD-Format is ambiguous."},
        {13, 9, "Maximum spline degree exceeded in surface part.stp, line 10."},
        {15, 4, "Surface with zero area - deleted, line: 5."},
        {17, 0, "Syntax error in part.stp, line: 1"},
        {23, 41, "Error in Directory-section, line: 42"},
        {14, -1, "Geometry is empty."},
        {99, -1, "Unknown error in file: part.stp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CADFileMessageText({"/data/in\\part.stp", c.code, c.line}), c.text) << c.code;
}

TEST(CADFileMessages, ThreadLogsKeepImportsApart)
{
    CADFileMessages first;
    CADFileMessages second;
    GetCADFileMessages().Clear();
    std::thread a([&] {
        CScopedCADFileMessages scope(first);
        CurrentCADFileMessages().Add("a.vda", CADMsg_VdaSyntax, 1);
    });
    std::thread b([&] {
        CScopedCADFileMessages scope(second);
        CurrentCADFileMessages().Add("b.stl", CADMsg_StlSyntax, 2);
        {
            CADFileMessages inner;
            CScopedCADFileMessages nested(inner);
            CurrentCADFileMessages().Add("c.stl", CADMsg_UnexpectedEnd);
        }
        // The nested scope has ended, so this entry goes to second again, which ends up with two
        // entries and none for c.stl.
        CurrentCADFileMessages().Add("b.stl", CADMsg_UnexpectedEnd);
    });
    a.join();
    b.join();
    ASSERT_EQ(first.Entries().size(), 1u);
    EXPECT_EQ(first.Entries()[0].file, "a.vda");
    ASSERT_EQ(second.Entries().size(), 2u);
    EXPECT_EQ(second.Entries()[1].code, CADMsg_UnexpectedEnd);
    EXPECT_TRUE(GetCADFileMessages().Empty());
    CurrentCADFileMessages().Add("main.igs", CADMsg_CannotOpen);
    EXPECT_EQ(GetCADFileMessages().Entries().size(), 1u);
    GetCADFileMessages().Clear();
}
