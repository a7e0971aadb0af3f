#pragma once

#include <ostream>

#include "prc/model.h"
#include "summary.h"

namespace prc_info {

void write_text(std::ostream& out, const prc::File& file, const Summary& summary);
void write_json(std::ostream& out, const prc::File& file, const Summary& summary);

std::string uuid_text(const prc::UniqueId& id);
std::string layout_text(std::uint32_t flags);

}  // namespace prc_info
