/*
 * Lays a module file out in memory as a loader would place it. MapImage first checks that the
 * destination matches SizeOfImage. It then copies the header bytes to offset 0 and each section's
 * stored bytes to that section's VirtualAddress. Only the file side of each copy is bounded here.
 */
#include "flashhost/pe_mapper.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "flashhost/pe_bytes.h"

namespace flashhost {

bool MapImage(std::span<const std::uint8_t> file, const PeHeaders& headers,
              std::span<std::uint8_t> image, Error* error) {
  // ReadPeHeaders checked every section against SizeOfImage, the size of `image`.
  if (image.size() != headers.sizeOfImage) {
    return Error::Set(error, "the image memory has " + std::to_string(image.size()) +
                                 " bytes, not SizeOfImage " + Hex(headers.sizeOfImage));
  }
  if (headers.sizeOfHeaders > file.size()) {
    return Error::Set(error, "SizeOfHeaders " + Hex(headers.sizeOfHeaders) +
                                 " is past the end of the file (" + std::to_string(file.size()) +
                                 " bytes)");
  }
  std::memcpy(image.data(), file.data(), headers.sizeOfHeaders);
  for (std::size_t i = 0; i < headers.sections.size(); ++i) {
    const SectionHeader& section = headers.sections[i];
    // The smaller size is copied. VirtualSize 0x1000 with SizeOfRawData 0x1200 copies 0x1000
    // bytes, so file-alignment padding never spills past the section. The reverse leaves the
    // section's tail zero.
    const std::uint32_t count = std::min(section.virtualSize, section.sizeOfRawData);
    if (count == 0) continue;
    if (!Fits(section.pointerToRawData, count, file.size())) {
      return Error::Set(error, SectionLabel(headers, i) + ": PointerToRawData " +
                                   Hex(section.pointerToRawData) + " + " + Hex(count) +
                                   " bytes is past the end of the file (" +
                                   std::to_string(file.size()) + " bytes)");
    }
    std::memcpy(image.data() + section.virtualAddress, file.data() + section.pointerToRawData,
                count);
  }
  return true;
}

}  // namespace flashhost
