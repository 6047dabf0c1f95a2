/*
 * Takes text1 unchanged as the folder and mirrors folders unless text2 is exactly "0".
 */
#include "operations/BackupTarget.h"

BackupTarget ReadBackupTarget(const OperationTexts &texts)
{
    return {texts.text1, texts.text2 != "0"};
}
