// Process-wide settings made once at start-up, before any form exists.
#pragma once

class QApplication;

// Every date edit of the program shows and takes "yyyy-mm-dd", whatever the
// locale says (date texts themselves come from DateText/TextDate).
void ApplyDateSettings(QApplication& app);

// Qt's own texts in Korean whatever the desktop's language: the buttons of
// the message boxes ("예", "아니요", "취소", as the questions name them), the
// calendar of the date pickers, the edit menus.  The default locale becomes
// Korean (month and day names); the texts are from qtbase_ko of Qt's
// translations (Debian qt6-translations-l10n); false when that is missing,
// and those texts stay English.
bool InstallKoreanQtTexts(QApplication& app);

// The Windows font names the forms use ("돋움", "맑은 고딕", "굴림", "바탕")
// resolve to the Korean fonts of the desktop (Nanum, Noto CJK).
void InstallFontSubstitutes();

// The application title, the task-bar text and the frame's caption.
void SetApplicationTitle();
