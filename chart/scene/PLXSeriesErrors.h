#pragma once

// The refusal every series' data update raises (std::logic_error) when the
// series belongs to no chart world: its data are centred on that world's
// dimensions.
inline constexpr const char* kPLXSeriesNeedsWorld = "A series' UpdateMeshes needs the series to be in a chart world";
