// Which host the plug-in runs in, the gate that keeps the export to Acrobat 9, and the
// product title shown in the About box.
#pragma once

#include <array>
#include <cstddef>

// Host product indices: the plug-in knows one product, Acrobat 9; everything else is 0.
constexpr int kHostProductUnknown = 0;
constexpr int kHostProductAcrobat9 = 1;

// The host product names, indexed by host product index.
extern const std::array<const char*, 2> HostProductNames;

constexpr std::size_t kProductTitleSize = 256;
// The title BuildProductTitle built last; empty until the first About box.
extern char ProductTitle[kProductTitleSize];

// 1 when the host's major version is 9, 0 for any other host. Asks the host on every call.
int GetHostProductIndex();

// Non-zero when the host is the required product; otherwise shows the refusal alert naming
// the required product and returns 0.
int CheckHostProduct(int requiredIndex);

// Rewrites ProductTitle: "Marlin for <host product> version 1.0".
void BuildProductTitle();
