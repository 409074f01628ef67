/*
 * Lists what a compositor offers over a short connection of its own and turns the gaps into a
 * sentence. ProbeWayland counts globals without binding them; WaylandShortfall then judges the
 * result.
 */
#include "platform/window/wayland_probe.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto& offer = *static_cast<WaylandOffer*>(data);
  if (std::strcmp(interface, "wl_compositor") == 0) offer.compositor = true;
  if (std::strcmp(interface, "xdg_wm_base") == 0) offer.shell = true;
  if (std::strcmp(interface, "wl_seat") == 0) offer.seat = true;
  if (std::strcmp(interface, "wl_output") == 0) ++offer.outputs;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

WaylandOffer ProbeWayland() {
  WaylandOffer offer;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return offer;
  if (wl_registry* registry = wl_display_get_registry(display)) {
    wl_registry_add_listener(registry, &kRegistryListener, &offer);
    // The registry sends its globals before the roundtrip's reply, so offer is complete when this
    // returns.
    offer.reached = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return offer;
}

// Names just the first gap, the gravest first. It does not look at reached: an offer that was
// never filled in gets the first sentence.
std::string WaylandShortfall(const WaylandOffer& offer) {
  if (!offer.compositor || !offer.shell) return "it cannot show windows (no wl_compositor or xdg_wm_base)";
  if (!offer.seat) return "it offers no seat (no keyboard, no pointer), which SDL's Wayland video needs";
  if (offer.outputs == 0) return "it reports no output (no screen)";
  return {};
}
