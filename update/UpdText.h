/*
 * Holds the wording of the updater's boxes and the names that lead to its registry value.
 */
#pragma once
// The updater's own texts (Shift-JIS at run time) and its registry location.
#define UPD_CAPTION "Marrowlight Update ver 1.01"
#define UPD_MAKER "TOLLWEN"
#define UPD_PRODUCT "Marrowlight"
#define UPD_VALUE_NAME "path"

#define UPD_TEXT_NO_INSTALL_INFO \
  "インストール情報が取得できませんでした。\nOKを押して「Marrowlight」をインストールしたフォルダを選択して下さい。"
#define UPD_TEXT_BROWSE_TITLE "「Marrowlight」をインストールしたフォルダを選択して下さい。"
// Confirm formats this with the folder as its one %s and sizes its buffer by sizeof, so it must
// stay a literal.
#define UPD_TEXT_CONFIRM "アップデートを実行します。\nアップデート先：%s\n"
#define UPD_TEXT_CANCELLED "アップデートを中断します。"
#define UPD_TEXT_NO_MEMORY \
  "メモリが確保できませんでした。\nWindowsのメモリ設定をご確認下さい。\nアップデートを中断します。"
#define UPD_TEXT_DONE "アップデートが完了しました。"
#define UPD_TEXT_COPY_FAILED "コマンドを実行できませんでした。\nアップデートを中断します。"
#define UPD_TEXT_NOT_FOUND "インストール先が見つかりません。\nアップデートを中断します。"
