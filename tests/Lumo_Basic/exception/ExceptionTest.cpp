/*
 * Checks the exception classes as a catcher sees them: what is given at construction must be
 * readable through the base class and must survive copying. The derived classes supply their own
 * source name, and the archive exception overrides GetMessage() to turn its kind into a text.
 */
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/exception/CMemoryAllocateException.h"
#include "Lumo_Basic/exception/CPropertyException.h"

#include <gtest/gtest.h>

#include <string>

TEST(ArchiveException, KindTexts)
{
    // Kinds 1 to 3 have texts of their own. The values 0 and 4 on either side and a negative one
    // show that the fallback covers both ends.
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "The file contains invalid content."},
        {2, "An input/output error occured."},
        {3, "Encoded data inside the archive could not be decoded."},
        {0, "Unknown error."},
        {4, "Unknown error."},
        {-7, "Unknown error."},
    };
    for (const auto& c : cases) {
        CArchive2Exception e("", 12, c.kind);
        EXPECT_EQ(e.GetMessage(), c.text) << c.kind;
        // what() is the (empty) message, never the text of the kind.
        EXPECT_STREQ(e.what(), "");
        EXPECT_STREQ(e.GetSourceFile(), "serialize");
    }
}

TEST(ArchiveException, GetMessageIsVirtualThroughTheBase)
{
    try {
        // Thrown as the derived type and caught by const reference, since catching by value would
        // slice off the override and its kind.
        throw CArchive2Exception("", 7, CArchive2Exception::kIOError);
    } catch (const CExceptionBase& e) {
        EXPECT_EQ(e.GetMessage(), "An input/output error occured.");
        EXPECT_EQ(e.GetLine(), 7);
    }
}

TEST(ExceptionBase, CopiesKeepEveryField)
{
    CArchive2Exception a("msg", 42, 3);
    CArchive2Exception a2 = a;
    EXPECT_EQ(a2.GetKind(), 3);
    EXPECT_EQ(a2.GetLine(), 42);
    EXPECT_STREQ(a2.GetSourceFile(), "serialize");
    EXPECT_STREQ(a2.what(), "msg");

    CPropertyException p("", 9, "Internal error.");
    CPropertyException p2(p);
    EXPECT_EQ(p2.GetDetail(), "Internal error.");
    EXPECT_EQ(p2.GetLine(), 9);
    EXPECT_STREQ(p2.GetSourceFile(), "property");
    EXPECT_EQ(p2.GetMessage(), ""); // the base's text: the message

    CMemoryAllocateException m("", 3);
    CMemoryAllocateException m2 = m;
    EXPECT_STREQ(m2.GetSourceFile(), "FixedMemoryPool");
    EXPECT_EQ(m2.GetLine(), 3);
}

TEST(ExceptionBase, MessageIsWhatAndGetMessage)
{
    // The base stores the line as given, so even -1 comes back unchanged.
    CExceptionBase e("Grüße", -1, "???");
    EXPECT_STREQ(e.what(), "Grüße");
    EXPECT_EQ(e.GetMessage(), "Grüße");
    EXPECT_EQ(e.GetLine(), -1);
}
