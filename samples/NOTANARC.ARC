This file is called NOTANARC.ARC, but it is plain text, not an archive.
Open it from the file list window: tovel says so and offers to show it
with the viewer.
