#pragma once
// The program's own files as Qt text: the settings' folder, the box history and the files moved
// to and from a sensor (userfolders.h says where each lives, and why there).

#include <QString>

struct PlaceCheck;
struct PrivateFolderCheck;

// The folder of the settings file "QuorvelView3D.ini": the user's configuration folder's.
QString settings_folder_text();

// The box configurator's history "QuorvelViewLog.txt" in the user's data folder; empty when the
// user has none (no home): the history is then not kept.
QString history_file_path();

// The transfer file `name` ("zone_cfg.bin", "alg_model.bin") in the scratch folder, which is
// made (0700) and checked first (prepare_scratch_folder: a folder of the user's own when the
// usual one in the shared temporary folder is refused). Empty when no folder may be used:
// `refusal` then says which folder and why, for a warning. Safe on any thread.
QString scratch_file_path(const QString &name, QString *refusal);

// Why `folder` may not hold the transfer files, in the user's words; empty when it may.
QString scratch_folder_refusal(const QString &folder, const PrivateFolderCheck &check);

// That the transfer files go to `folder`, in the usual one's place, in the user's words.
QString scratch_folder_instead(const QString &folder);

// Why a place on the way to one of the user's files is not trusted, in the user's words: which
// folder, link or file, and the account or group that may write there (or whose it is).
QString place_distrust_text(const PlaceCheck &check);

// What puts that place right, in the user's words: the command that makes it private (or, for
// root started with another account's home, how to start instead).
QString place_remedy_text(const PlaceCheck &check);
