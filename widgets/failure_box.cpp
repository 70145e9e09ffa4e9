/*
 * Rethrows the exception in hand to sort it by type, logs its details and then shows a box.
 */
#include "widgets/failure_box.h"

#include "core/db.h"
#include "core/desk_log.h"
#include "widgets/msgbox.h"

#include <exception>

void ShowCurrentFailure(const QString& caption) {
    QString shown;
    try {
        // Outside a catch block this would end the program, as there is nothing to rethrow.
        throw;
    } catch (const DbError& e) {
        shown = e.message();
        DeskLog("화면", QString("처리하지 못한 데이터베이스 오류 [%1] %2").arg(e.state(), e.message()));
    } catch (const std::exception& e) {
        shown = QStringLiteral("작업 중 오류가 생겨 그 작업을 마치지 못했습니다.");
        DeskLog("화면", QString("처리하지 못한 오류: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        shown = QStringLiteral("작업 중 오류가 생겨 그 작업을 마치지 못했습니다.");
        DeskLog("화면", "처리하지 못한 오류 (알 수 없는 종류)");
    }
    ZRSys->Dlg->ErrorMsg(shown, caption);
}
