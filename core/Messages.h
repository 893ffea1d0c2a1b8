#pragma once
// The texts the join window, the copy window and vorpel-batch all show, in UTF-8: written once,
// so that the terminal says what the windows say. Window-only texts stay beside their window.
namespace vorpel::messages {

// The scan: "<path>のﾌｧｲﾙが有りません。" for a listed file that is missing.
inline constexpr char kFileMissing[] = "のﾌｧｲﾙが有りません。";

// The copy.
inline constexpr char kCannotCopy[] = "ファイルをコピー出来ません。";
inline constexpr char kCopied[] = "ファイルをコピーしました。";

// The join.
inline constexpr char kCannotJoin[] = "ファイルを結合出来ません。";
inline constexpr char kJoinNameIsAnInput[] = "この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。";
// "すでに<output>が有ります。": the output exists.
inline constexpr char kAlreadyBefore[] = "すでに";
inline constexpr char kAlreadyAfter[] = "が有ります。";
inline constexpr char kJoined[] = "ファイル結合完了しました。";
// The start of the format warning: a file whose text comes out empty.
inline constexpr char kFormatDiffers[] = "ファイル形式が違います。";

} // namespace vorpel::messages
