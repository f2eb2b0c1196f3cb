// The painter of the battlefield draw pass whose owner is not built yet: the
// unit card shown over the camp peek. Provisional: it draws nothing until its
// module lands and takes its place.
#pragma once

void draw_hovered_unit_card();
