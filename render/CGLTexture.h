#pragma once
// A texture shared by its owners (entity attachments, the intro scene): the
// last owner to let go deletes it at once when it does so on a thread with
// the context current, and queues it for the next frame otherwise.

#include <memory>

class CGLTexture {
public:
    // Generates a texture name for the target (needs a current context).
    static std::shared_ptr<CGLTexture> Create(unsigned target);

    CGLTexture(unsigned name, unsigned target) : m_name(name), m_target(target) {}
    CGLTexture(const CGLTexture&) = delete;
    CGLTexture& operator=(const CGLTexture&) = delete;
    ~CGLTexture();

    unsigned Name() const { return m_name; }
    unsigned Target() const { return m_target; }

private:
    unsigned m_name;
    unsigned m_target;
};
