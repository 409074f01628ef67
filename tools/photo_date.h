// When a photograph was taken, as its camera wrote it: the EXIF DateTimeOriginal (else DateTime) of a
// JPEG or TIFF file, read from the file's first 66 KB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// Seconds since 1970 of the camera's clock (its time zone is unknown, so taken as UTC); none when the
// bytes hold no readable date.
std::optional<std::int64_t> PhotoDateFromBytes(std::span<const std::uint8_t> bytes);
std::optional<std::int64_t> PhotoDate(const std::filesystem::path& file);
