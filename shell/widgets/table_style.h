#pragma once

class QAbstractItemView;

namespace zentrova {

// Row height, hover row (HoverRowDelegate), no grid and no vertical header: the table look of the design.
void styleTable(QAbstractItemView* view);

} // namespace zentrova
