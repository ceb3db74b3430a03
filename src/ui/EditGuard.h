#pragma once
// Read-only folder boxes: no paste (keyboard or middle button) and no context
// menu. Typing is not touched.

class QWidget;

namespace vt27 {

void InstallEditGuard(QWidget *box);
void RemoveEditGuard(QWidget *box);
bool HasEditGuard(const QWidget *box);

}  // namespace vt27
