/*
 * Builds the product title under a lock and returns a copy of the kept text.
 */
#include "Lumo_Basic/util/ProductTitle.h"

#include <algorithm>
#include <mutex>

#include <fmt/printf.h>

#include "Lumo_Basic/host/SProductIdentity.h"

std::string GetProductTitle()
{
    static std::mutex lock;
    static std::string title;
    // Held until the returned copy is made, so no caller reads the title while another builds it.
    std::lock_guard guard(lock);
    if (title.empty()) {
        const SProductIdentity& id = GetProductIdentity();
        title = fmt::sprintf("%s %s", id.productName, id.versionText);
        std::replace(title.begin(), title.end(), ',', '.');
    }
    return title;
}
