#include "flashhost/pe_mapper.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "flashhost/pe_bytes.h"

namespace flashhost {

bool MapImage(std::span<const std::uint8_t> file, const PeHeaders& headers,
              std::span<std::uint8_t> image, Error* error) {
  // ReadPeHeaders checked every section against SizeOfImage, the size of `image`.
  if (image.size() != headers.size_of_image) {
    return Error::Set(error, "the image memory has " + std::to_string(image.size()) +
                                 " bytes, not SizeOfImage " + Hex(headers.size_of_image));
  }
  if (headers.size_of_headers > file.size()) {
    return Error::Set(error, "SizeOfHeaders " + Hex(headers.size_of_headers) +
                                 " is past the end of the file (" + std::to_string(file.size()) +
                                 " bytes)");
  }
  std::memcpy(image.data(), file.data(), headers.size_of_headers);
  for (std::size_t i = 0; i < headers.sections.size(); ++i) {
    const SectionHeader& section = headers.sections[i];
    const std::uint32_t count = std::min(section.virtual_size, section.size_of_raw_data);
    if (count == 0) continue;
    if (!Fits(section.pointer_to_raw_data, count, file.size())) {
      return Error::Set(error, SectionLabel(headers, i) + ": PointerToRawData " +
                                   Hex(section.pointer_to_raw_data) + " + " + Hex(count) +
                                   " bytes is past the end of the file (" +
                                   std::to_string(file.size()) + " bytes)");
    }
    std::memcpy(image.data() + section.virtual_address, file.data() + section.pointer_to_raw_data,
                count);
  }
  return true;
}

}  // namespace flashhost
