#pragma once
// Base of every exception the program throws for its own errors.
//
// Carries a message, the source file and line of the throw, and answers the
// user-facing text through GetMessage, which subclasses override to turn an
// error code into a sentence. Exceptions are thrown by value and copied on
// the way, so every field (subclass fields included) must copy.

#include <exception>
#include <string>

class CExceptionBase : public std::exception {
public:
    // message: UTF-8 text (empty for the foundation's own exceptions);
    // line: source line of the throw, -1 where there is no single place;
    // sourceFile: static text naming the throwing source, carried along only.
    CExceptionBase(std::string message, int line, const char* sourceFile);
    CExceptionBase(const CExceptionBase&) = default;
    CExceptionBase& operator=(const CExceptionBase&) = default;
    ~CExceptionBase() override;

    // The characters of the message (not the user-facing text).
    const char* what() const noexcept override;
    // The user-facing text; the base answers a copy of the message.
    virtual std::string GetMessage() const;

    const std::string& GetMessageText() const { return m_message; }
    int GetLine() const { return m_line; }
    const char* GetSourceFile() const { return m_sourceFile; }

protected:
    std::string m_message;
    int m_line;
    const char* m_sourceFile;
};
