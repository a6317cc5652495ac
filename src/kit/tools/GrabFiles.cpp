// Picture files of morvex-grab: PNG through libpng, PPM (P6) for tests that read pixels back.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "Grab.h"

namespace morvex_grab {

// Both writers take the packed RGB rows of an SPicture and return false on failure; this one
// leaves the whole encoding to libpng's simplified API.
bool WritePng(const std::string& strPath, const SPicture& picture) {
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.iWidth);
  image.height = static_cast<png_uint_32>(picture.iHeight);
  image.format = PNG_FORMAT_RGB;
  // The stride of 0 tells libpng the rows are packed, iWidth * 3 bytes each.
  const int iOk = png_image_write_to_file(&image, strPath.c_str(), 0, picture.vRgb.data(), 0, nullptr);
  png_image_free(&image);
  return iOk != 0;
}

bool WritePpm(const std::string& strPath, const SPicture& picture) {
  FILE* pFile = fopen(strPath.c_str(), "wb");
  if (pFile == nullptr) return false;
  fprintf(pFile, "P6\n%d %d\n255\n", picture.iWidth, picture.iHeight);
  const size_t uWritten = fwrite(picture.vRgb.data(), 1, picture.vRgb.size(), pFile);
  // fclose comes first so the file is closed even after a short write, and a failed flush counts
  // too.
  return fclose(pFile) == 0 && uWritten == picture.vRgb.size();
}

}  // namespace morvex_grab
