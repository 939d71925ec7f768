#pragma once
// A counted reference to a parse's pool (CP21Pool): the pool lives as long
// as any record (or instance table) refers to it. One pointer, where a
// shared pointer takes two: a large file has millions of records, each with
// one. The count is shared between threads, as the records are.

class CP21Pool;

class CP21PoolRef {
public:
    CP21PoolRef() = default;
    // A new pool, referred to once.
    static CP21PoolRef MakeNew();

    CP21PoolRef(const CP21PoolRef& other) : m_pool(other.m_pool)
    {
        if (m_pool)
            AddReference(m_pool);
    }
    CP21PoolRef(CP21PoolRef&& other) noexcept : m_pool(other.m_pool) { other.m_pool = nullptr; }
    CP21PoolRef& operator=(const CP21PoolRef& other)
    {
        CP21PoolRef copy(other);
        Swap(copy);
        return *this;
    }
    CP21PoolRef& operator=(CP21PoolRef&& other) noexcept
    {
        CP21PoolRef moved(static_cast<CP21PoolRef&&>(other));
        Swap(moved);
        return *this;
    }
    ~CP21PoolRef()
    {
        if (m_pool)
            DropReference(m_pool);
    }

    CP21Pool* get() const { return m_pool; }
    CP21Pool* operator->() const { return m_pool; }
    CP21Pool& operator*() const { return *m_pool; }
    explicit operator bool() const { return m_pool != nullptr; }
    friend bool operator==(const CP21PoolRef& a, const CP21PoolRef& b) { return a.m_pool == b.m_pool; }

private:
    explicit CP21PoolRef(CP21Pool* pool) : m_pool(pool) {}
    void Swap(CP21PoolRef& other) noexcept
    {
        CP21Pool* const pool = m_pool;
        m_pool = other.m_pool;
        other.m_pool = pool;
    }
    // Out of line: the pool's count is its own.
    static void AddReference(CP21Pool* pool) noexcept;
    static void DropReference(CP21Pool* pool) noexcept;

    CP21Pool* m_pool = nullptr;
};
