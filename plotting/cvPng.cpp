/*
 * Builds a complete PNG file in memory and writes it with one call. Pixels go into Raw, Raw is
 * wrapped into the zlib stream Z, and Z becomes the single IDAT chunk between IHDR and IEND in
 * Out. The image is therefore held about three times over at the peak.
 */
#include "plotting/cvPng.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/cvTempCopy.h"
#include "platform/Canvas.h"
#include "platform/FileErr.h"

namespace {

// Returns the running value without the final inversion, which Chunk applies. The table is filled
// on the first call.
uint32_t Crc32(const uint8_t* P, size_t N, uint32_t C = 0xFFFFFFFFu) {
  static uint32_t Table[256];
  static bool Ready = false;
  if (!Ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      Table[n] = c;
    }
    Ready = true;
  }
  for (size_t i = 0; i < N; ++i) C = Table[(C ^ P[i]) & 0xFF] ^ (C >> 8);
  return C;
}

void Be32(std::vector<uint8_t>& Out, uint32_t V) {
  for (int s = 24; s >= 0; s -= 8) Out.push_back(static_cast<uint8_t>(V >> s));
}

// The length counts Data alone while the checksum covers type and data, so start is taken after
// the length is written.
void Chunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  Be32(Out, static_cast<uint32_t>(Data.size()));
  const size_t start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  Be32(Out, Crc32(Out.data() + start, Out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

bool WritePng(const platform::TBitmap& Bitmap, const std::string& FileName, std::string& Error) {
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  const int32_t Bpp = Bitmap.BytesPerPixel();
  // The raw image: per row a filter byte 0 and the pixels in red, green, blue order.
  std::vector<uint8_t> Raw;
  Raw.reserve(static_cast<size_t>(H) * (1 + 3 * static_cast<size_t>(W)));
  for (int32_t y = 0; y < H; ++y) {
    Raw.push_back(0);
    const uint8_t* p = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < W; ++x, p += Bpp) {
      // The bitmap holds blue first, so the bytes are taken in reverse; stepping by Bpp skips any
      // further byte of a pixel.
      Raw.push_back(p[2]);
      Raw.push_back(p[1]);
      Raw.push_back(p[0]);
    }
  }
  // The zlib stream: header, stored blocks of up to 65535 bytes, Adler-32.
  std::vector<uint8_t> Z{0x78, 0x01};
  size_t at = 0;
  // Runs at least once, so that an empty image still gets the final block deflate requires.
  do {
    const size_t n = std::min<size_t>(65535, Raw.size() - at);
    // 1 marks the last block: 70000 bytes give 65535 with 0, then 4465 with 1.
    Z.push_back(at + n == Raw.size() ? 1 : 0);
    // Length and its complement, low byte first: 4465 is 0x1171 and gives 71 11 8E EE.
    Z.push_back(static_cast<uint8_t>(n));
    Z.push_back(static_cast<uint8_t>(n >> 8));
    Z.push_back(static_cast<uint8_t>(~n));
    Z.push_back(static_cast<uint8_t>(~n >> 8));
    Z.insert(Z.end(), Raw.begin() + static_cast<std::ptrdiff_t>(at),
             Raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < Raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : Raw) {
    // Reducing at each step keeps both sums within 16 bits, as packing them into one word needs.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(Z, (b << 16) | a);
  std::vector<uint8_t> Out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> Hdr;
  Be32(Hdr, static_cast<uint32_t>(W));
  Be32(Hdr, static_cast<uint32_t>(H));
  Hdr.insert(Hdr.end(), {8, 2, 0, 0, 0});
  Chunk(Out, "IHDR", Hdr);
  Chunk(Out, "IDAT", Z);
  Chunk(Out, "IEND", {});
  // through a copy renamed at the end: a killed run leaves the earlier picture
  Error.clear();
  return WriteFileBytes(platform::SysPath(FileName), Out.data(), Out.size(), &Error);
}
