-- quintara's content rows of the local help database "h2008" (the help texts,
-- ayuda). INSERT statements, each ending in ";" at the end of a line.

-- The companies workspace: its help icons 0 to 2.
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (0, 'Empresas1_?',
    'Esta lista decide qué modelos de la empresa seleccionada aparecen en la tabla: «Todos los Modelos», solo los «Trimestrales», solo los «Anuales» o los definidos «Entre Fechas». Al cambiar la elección la tabla se vuelve a leer y el primer modelo que aparece queda seleccionado; es el modelo con el que trabajan los pasos 2, 3 y 4.',
    'Filtro de modelos');
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (1, 'Empresas1_?',
    'La lista muestra las empresas por orden alfabético. Escriba en la fila de filtro de una columna el principio de lo que busca (por ejemplo las primeras letras del nombre) y solo quedarán las empresas que empiecen así; deje la casilla vacía para verlas todas. «Buscar Empresa» lleva a la primera empresa cuyo nombre empieza por el texto indicado, sin distinguir mayúsculas de minúsculas.',
    'Lista de empresas');
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (2, 'Empresas1_?',
    'Desde esta ventana se crean, modifican y eliminan las empresas y sus modelos. Seleccione una empresa y uno de sus modelos y siga los pasos en orden: 1. Instrucciones, 2. Finalidad del Informe, 3. Datos Históricos y 4. Generar Informe. Los cambios del nombre, el NIF y las observaciones se guardan al pasar a otra empresa o al cerrar la ventana.',
    'Espacio de trabajo');
