#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/settings.h"

namespace orbenal::filter {

// The file dialog's check on chosen files: each becomes a full path; .mgf and .mgx
// files (any letter case, gzip-compressed as .mgf.gz and .mgx.gz too) are listed,
// .mgx also selects MGX output; any other file is
// logged ("Error: file: ... is of filetype: ...; which is not supported") and skipped.
std::vector<std::string> selectFiles(const std::vector<std::string>& chosen,
                                     FilterSettings& settings, Host& host);

}  // namespace orbenal::filter
