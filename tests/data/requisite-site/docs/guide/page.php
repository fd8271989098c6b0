<html><body>page three of the query</body></html>
