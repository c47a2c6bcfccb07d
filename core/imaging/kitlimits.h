#pragma once
// Limits every reader of the imaging layer shares. Internal to the imaging layer.

// The most memory one decoded picture may take, in megabytes. Qt's own limit (a 12000 x 9000 photo) is
// too low for large photos; a file that claims more than this is refused before anything is allocated.
constexpr int kKitAllocationLimitMB = 4096;

// A picture that only decodes whole (everything but JPEG) is refused before decoding when its header
// claims more than kKitClaimLimitMB at full size and more than kKitDecodedBytesPerFileByte times its
// file's size: a 40-byte GIF may claim a gigabyte, a real scan of that size is a file of megabytes.
constexpr int kKitClaimLimitMB = 256;
constexpr int kKitDecodedBytesPerFileByte = 1024;

// True when a file of fileSize bytes cannot plausibly hold a picture of claimedBytes at full size.
constexpr bool KitClaimsTooMuch(long long claimedBytes, long long fileSize)
{
    return claimedBytes > static_cast<long long>(kKitClaimLimitMB) * 1024 * 1024 &&
           claimedBytes / kKitDecodedBytesPerFileByte > fileSize;
}
