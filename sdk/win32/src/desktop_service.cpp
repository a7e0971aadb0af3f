#include <marlin_desktop.h>

#include <atomic>

namespace marlin::desktop {
namespace {
std::atomic<Service*> installed_service{nullptr};
}  // namespace

void SetService(Service* service) noexcept {
  installed_service.store(service);
}

Service* GetService() noexcept {
  return installed_service.load();
}

}  // namespace marlin::desktop
