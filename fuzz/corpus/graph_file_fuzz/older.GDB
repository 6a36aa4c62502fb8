Filename:			x.GDB
Directory:			/d/
No. of graphblock:	2
Tag count:			2
Time is based on:	Coordinated Universal Time (UTC)
Starttime:			19.12.26 11:09.36
Stoptime:			19.12.26 11:09.38
No. of samples:		3
old
DD.MM.YYYY hh:mm:ss	A	B	
19.12.26 11:09.36	1	300.7	
19.12.26 10:09.37	nan	-3	
19.12.26 11:09.38	1e+300	1e-005	
