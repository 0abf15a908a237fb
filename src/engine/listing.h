#pragma once
// How a found device's record is listed: as a segmented record (33 rows) or a compact one (11),
// and what the listing leaves of a row that a short reply holds.

#include "engine/tool_state.h"

namespace netvora {

// Whether the row lists as a compact record: a short reply (always, when the kind follows the
// reply), or a record whose first byte does not mark it segmented.
bool ListsCompact(const DeviceEntry &entry, bool kindByReply);

// Nothing left over from an earlier segmented record of a row may show once a short reply holds
// it. A row still waiting for its fragment 0 lists as compact too, but keeps the fragments that
// came: they are the device's own and a later fragment 0 completes them.
bool DropsFragments(const DeviceEntry &entry);

// Selects row index (1..255) of the tables and lists its record into their parameter texts.
RecordKind ListRow(ToolState &state, int index, bool kindByReply);

} // namespace netvora
