// The inquiry screen's hand-offs to the forms of the payments folder: the
// SMS form for the search result, the assigned list, the shown customer or
// empty (from the call list), and the card payment and cash receipt forms
// for the shown customer.  Nothing comes back from the forms.
#pragma once

class TfrmViewCustom;

// Connects btnSendSMS, btnCARD and btnCASHYSJ, and adds "문자발송" to the
// result grid's and the assigned list's popups and "문자 발송하기" to the
// call list's.
void ConnectHandOffs(TfrmViewCustom& screen);
