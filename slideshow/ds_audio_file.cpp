/*
 * Stores a track as title, then file blob; Read and Write must keep that order.
 */
#include "slideshow/ds_audio_file.h"

void DS_AudioFile::Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
  ar.ReadString(title);
  ar.ReadBlob(file);
}

void DS_AudioFile::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_AudioFile", 1);
  ar.WriteString(title);
  ar.WriteBlob(file);
}
