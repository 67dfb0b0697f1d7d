#include "cli/font_configuration.h"

#include <dlfcn.h>

namespace kelvara::cli {

std::future<void> StartReadingFontConfiguration() {
    // Loaded here rather than on the thread: the loader is one lock, which the window library's
    // load holds for as long as it takes. Qt's own load then finds the library there.
    void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    using Init = int (*)();  // FcBool FcInit(void)
    const auto init =
        library != nullptr ? reinterpret_cast<Init>(::dlsym(library, "FcInit")) : nullptr;
    if (init == nullptr) {
        std::promise<void> none;
        none.set_value();
        return none.get_future();
    }
    // Its answer is of no use here: where the configuration cannot be read, Qt finds so itself.
    return std::async(std::launch::async, [init] { static_cast<void>(init()); });
}

}  // namespace kelvara::cli
