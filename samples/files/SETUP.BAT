@ECHO OFF
REM Copies the utilities from the disk in drive A: to C:\UTIL
IF NOT EXIST C:\UTIL\NUL MD C:\UTIL
COPY A:\*.EXE C:\UTIL
COPY A:\*.COM C:\UTIL
ECHO Done.
