/*
 * Builds the one driver object and opens its board links only when a caller first needs them.
 * Board() keeps the router for later calls; ReopenBoard() tears the links down and goes through
 * Board() again.
 */
#include "dll/driver_instance.h"

#include <cstdlib>
#include <dlfcn.h>

#include "paths.h"

namespace {

// The library's own file, as the system loaded it.
std::string OwnLibraryPath() {
    Dl_info info = {};
    // The address of a function inside this library makes dladdr name its file; failure gives an
    // empty path.
    if (dladdr(reinterpret_cast<void *>(&TheDriver), &info) && info.dli_fname) return info.dli_fname;
    return std::string();
}

} // namespace

DriverInstance::DriverInstance() : libraryPath(OwnLibraryPath()), ui(platform::DirName(libraryPath)) {
    ctx.Work().toolMode = true; // a writer session until the IDE's items say otherwise
    ctx.Host().driverPath = libraryPath;
    ctx.SetIdeLink(link.Link(&ctx.Host().targetOptions));
    ctx.SetBoardReopener([this] { return ReopenBoard(); });
    sink.Attach(&ctx.Host().ideLink, &ctx.Log(kDriverLog), &ui);
}

CJvDriverRouter *DriverInstance::Board() {
    if (router) return router.get();
    std::string error;
    openJustFailed = !platform::OpenBoardTransports(std::getenv(platform::kBoardVariable), transports, error);
    if (openJustFailed) {
        ctx.ShowMessage(error);
        return nullptr;
    }
    router = std::make_unique<CJvDriverRouter>(*transports.hid, *transports.scsi);
    return router.get();
}

CJvDriverRouter *DriverInstance::ReopenBoard() {
    if (!router && openJustFailed) {
        openJustFailed = false;
        return nullptr;
    }
    // The order matters: the context lets go of the router before it is destroyed, and the router,
    // built on references to the transports, goes before them.
    ctx.BindDriver(nullptr);
    router.reset();
    transports = {};
    CJvDriverRouter *opened = Board();
    openJustFailed = false; // this opening belongs to a connection
    return opened;
}

DriverInstance &TheDriver() {
    static DriverInstance instance;
    return instance;
}
