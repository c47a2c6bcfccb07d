#pragma once
// Limits every reader of the imaging layer shares. Internal to the imaging layer.

// The most memory one decoded picture may take, in megabytes. Qt's own limit (a 12000 x 9000 photo) is
// too low for large photos; a file that claims more than this is refused before anything is allocated.
constexpr int kKitAllocationLimitMB = 4096;
