#pragma once
// Exploring in the web page: the gallery view (#gallery, #gallery&seed=S,
// with &passes=N for a fixed count) of random lines drawn as thumbnails,
// twelve at a time, the same lines as gyroglyphicon-render --random gives
// for that seed; and in the replay view, the strip of the line's neighbours.
// The page's side is web/explore.js, under GyroExplore.
#include <cstdint>

#include "backends/web/web_backends.h"
#include "replay/lines/summary_line.h"
#include "services/backends.h"

namespace gyro {

bool is_gallery_request(const PageRequest& request);
// The gallery until the page is left; returns only for a bad address.
int run_page_gallery(const PageRequest& request);

// Once the replay's picture stands: each neighbour drawn small with the
// view's passes, and linked with them. The picture, the engine's state and
// the pass count are as they were after; the backends are installed again.
void show_neighbours(const replay::SummaryLine& line, std::uint64_t passes, const Backends& backends);

}  // namespace gyro
