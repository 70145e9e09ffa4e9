// Process-wide settings made once at start-up, before any form exists.
#pragma once

class QApplication;

// Every date edit of the program shows and takes "yyyy-mm-dd", whatever the
// locale says (date texts themselves come from DateText/TextDate).
void ApplyDateSettings(QApplication& app);

// The Windows font names the forms use ("돋움", "맑은 고딕", "굴림", "바탕")
// resolve to the Korean fonts of the desktop (Nanum, Noto CJK).
void InstallFontSubstitutes();

// The application title, the task-bar text and the frame's caption.
void SetApplicationTitle();
